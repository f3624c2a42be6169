// What the classes of "skyvale.dorvex" have in common. Their names, and the order, spelling and C++ types of their
// members, go into digests that compiled modules store: a change here makes such modules unloadable.
#pragma once

#include "engine/binding/Class.h"
#include "engine/values/Errors.h"

namespace skyvale {

using velkarn::MakeHeld;
using velkarn::TVelkarnHold;
using velkarn::TVelkarnProperties;
using velkarn::TVelkarnRTTIMethods;
using velkarn::TVelkarnRTTIStaticMethods;

// Scripts make its objects with "create" or "new". A class whose "new" takes arguments hides `New`.
template <class Self>
struct ScriptClass : velkarn::TVelkarnPersistent {
    static TVelkarnHold<Self> Create() { return MakeHeld<Self>(); }
    static TVelkarnHold<Self> New() { return Create(); }

    static void GetStaticMethodList(TVelkarnRTTIStaticMethods& methods) {
        methods.Add("create", Self::Create);
        methods.Add("new", Self::New);
    }
};

// Adds a property that holds an object and is never without one, so that its class can use the object unchecked.
template <class Owner, class Part>
void AddPart(TVelkarnProperties& properties, const std::string& name, TVelkarnHold<Part> Owner::*field) {
    properties.Add(name, field, [=](Owner& owner, const TVelkarnHold<Part>& part) {
        if (!part)
            throw velkarn::EVelkarnRuntimeException("Cannot set " + (Owner::ClassName + ('.' + name)) +
                                                    " to a variable without an object.");
        owner.*field = part;
    });
}

} // namespace skyvale

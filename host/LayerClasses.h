// The script classes that lead to what the framework has only one of. They have no state of their own.
#pragma once

#include "host/ScriptClass.h"

namespace skyvale {

// Needs the application and its window.
struct TAppLayer final : ScriptClass<TAppLayer> {
    static constexpr const char* ClassName = "TAppLayer";

    static void GetPropertyList(TVelkarnProperties& properties);
    static void GetMethodList(TVelkarnRTTIMethods& methods);
};

struct TMouseLayer final : ScriptClass<TMouseLayer> {
    static constexpr const char* ClassName = "TMouseLayer";

    static void GetPropertyList(TVelkarnProperties& properties);
    static void GetMethodList(TVelkarnRTTIMethods& methods);
};

struct TKeyboardLayer final : ScriptClass<TKeyboardLayer> {
    static constexpr const char* ClassName = "TKeyboardLayer";

    static void GetMethodList(TVelkarnRTTIMethods& methods);
};

struct TInputLayer final : ScriptClass<TInputLayer> {
    static constexpr const char* ClassName = "TInputLayer";

    TVelkarnHold<TMouseLayer> Mouse = TMouseLayer::Create();
    TVelkarnHold<TKeyboardLayer> Keyboard = TKeyboardLayer::Create();

    static void GetPropertyList(TVelkarnProperties& properties);
};

struct TGUILayer final : ScriptClass<TGUILayer> {
    static constexpr const char* ClassName = "TGUILayer";

    static void GetMethodList(TVelkarnRTTIMethods& methods);
};

} // namespace skyvale

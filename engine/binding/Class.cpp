#include "engine/binding/Class.h"

#include "engine/values/Text.h"

namespace velkarn {

TVelkarnPropertyInfo& TVelkarnProperties::Place(TVelkarnPropertyInfo property) {
    for (TVelkarnPropertyInfo& earlier : Items)
        if (UpperCase(earlier.Name) == UpperCase(property.Name))
            return earlier = std::move(property);
    return Items.emplace_back(std::move(property));
}

bool TVelkarnClass::InheritsFrom(const TVelkarnClass& ancestor) const {
    return this == &ancestor || (Parent && Parent->InheritsFrom(ancestor));
}

} // namespace velkarn

#pragma once

#include "engine/base/Ref.h"

namespace engine {

// A boxed int, for arrays of objects.
class Integer : public Ref {
public:
    static Integer* create(int value);
    bool init(int newValue) {
        value = newValue;
        return true;
    }
    int getValue() const { return value; }

private:
    int value = 0;
};

} // namespace engine

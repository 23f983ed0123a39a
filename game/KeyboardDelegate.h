#pragma once

// Receives the number confirmed on the keypad.
class KeyboardDelegate {
public:
    virtual ~KeyboardDelegate();
    virtual void setGetal(int getal);
};

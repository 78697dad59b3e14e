/*
 * Stands in for the system key by counting calls and keeping a held flag that grab() and ungrab()
 * set and press() obeys.
 */
#pragma once

#include "GlobalHotKey.h"

// Records grabs; a test refuses them or presses the key.
class FakeGlobalHotKey : public GlobalHotKey
{
public:
    bool grab() override
    {
        ++grabs;
        held = !refuse;
        return held;
    }
    void ungrab() override
    {
        ++ungrabs;
        held = false;
    }
    void setOnPress(std::function<void()> f) override
    {
        ++handlersSet;
        onPress = std::move(f);
    }
    void press()
    {
        // A press is dropped without a grab or with an empty handler.
        if (held && onPress)
            onPress();
    }

    bool refuse = false;
    bool held = false;
    int grabs = 0;
    int ungrabs = 0;
    int handlersSet = 0;
    std::function<void()> onPress;
};

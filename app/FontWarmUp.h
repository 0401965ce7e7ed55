#pragma once

#include <thread>

// Has fontconfig load its configuration and font list on a thread of its own while the main
// thread makes the application object and opens the database, so that the start window's first
// text measurement finds them loaded. Where Qt's fonts do not come from fontconfig, does nothing.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();

    // Waits until fontconfig is loaded, so that Qt's font database does not load it a second
    // time alongside.
    void finish();

    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

private:
    std::thread m_thread;
};

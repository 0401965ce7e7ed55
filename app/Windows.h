#pragma once

#include <functional>
#include <utility>
#include <memory>

class Form1;
class Form2;
class Form3;
class Form4;
class Form5;
class Form6;
class Form7;
class Form8;
class Form9;
class ProtocolWindow;
class ClosingWindow;
class OperatorLock;
class ProgressReporter;
class SessionConsoleWindow;

// A window made when it is first reached (shown, asked something, handed on), not at start-up:
// most are seldom opened, and making them cost every start its time. Copies reach the same window.
template <typename Window>
class MadeOnFirstUse
{
public:
    MadeOnFirstUse() = default;
    explicit MadeOnFirstUse(std::function<Window *()> make)
        : m_slot(std::make_shared<Slot>(Slot{nullptr, std::move(make)}))
    {
    }

    Window *get() const
    {
        if (m_slot && !m_slot->window && m_slot->make)
            m_slot->window = std::exchange(m_slot->make, {})();
        return ifMade();
    }
    // The window when it has been made, else null; never makes it.
    Window *ifMade() const { return m_slot ? m_slot->window : nullptr; }

    Window *operator->() const { return get(); }
    operator Window *() const { return get(); }

private:
    struct Slot
    {
        Window *window;
        std::function<Window *()> make;
    };
    std::shared_ptr<Slot> m_slot;
};

// The nine windows of the program; the program (and its tests) reach them here, the windows
// themselves do not. The start window and the question window (which opens the tables and keeps
// delivering kept results) are made at start-up, the others at their first use.
struct Windows
{
    Form1 *form1 = nullptr;         // start window, the main window
    Form2 *form2 = nullptr;         // question window; owns the question and result cursors
    MadeOnFirstUse<Form3> form3;    // instruction window
    MadeOnFirstUse<Form4> form4;    // examinee register
    MadeOnFirstUse<Form5> form5;    // results window
    MadeOnFirstUse<Form6> form6;    // holder of the conclusion report, never shown
    MadeOnFirstUse<Form7> form7;    // about window
    MadeOnFirstUse<Form8> form8;    // explanation of the conclusion
    MadeOnFirstUse<Form9> form9;    // instruction on correction methods
    ProtocolWindow *protocol = nullptr; // "Протокол обследования", created when first asked for
    MadeOnFirstUse<ClosingWindow> closing; // after an examination while the operator's password is set
    OperatorLock *lock = nullptr;   // the operator's lock of this seat
    SessionConsoleWindow *console = nullptr; // "Ход обследования", created when first asked for
    ProgressReporter *progress = nullptr;    // this seat's progress to its server; null without one
};

Windows &windows();

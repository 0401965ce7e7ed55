#pragma once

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

// The nine windows of the program, each created once at start-up; the program (and its tests)
// reach them here, the windows themselves do not.
struct Windows
{
    Form1 *form1 = nullptr; // start window, the main window
    Form2 *form2 = nullptr; // question window; owns the question and result cursors
    Form3 *form3 = nullptr; // instruction window
    Form4 *form4 = nullptr; // examinee register
    Form5 *form5 = nullptr; // results window
    Form6 *form6 = nullptr; // holder of the conclusion report, never shown
    Form7 *form7 = nullptr; // about window
    Form8 *form8 = nullptr; // explanation of the conclusion
    Form9 *form9 = nullptr; // instruction on correction methods
    ProtocolWindow *protocol = nullptr; // "Протокол обследования", created when first asked for
    ClosingWindow *closing = nullptr;   // after an examination while the operator's password is set
    OperatorLock *lock = nullptr;       // the operator's lock of this seat
};

Windows &windows();

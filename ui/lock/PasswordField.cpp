/*
 * Takes keys and pastes, stores them as UTF-16 units in wiped memory and paints dots for them. Two
 * counts describe the buffer: m_count is the units in use, m_characters the code points, and they
 * differ once a character needs a surrogate pair. insert, removeLast and clear change both
 * together, then ask for a repaint and emit edited. Painting uses just the number of characters,
 * not the characters themselves.
 */
#include "ui/lock/PasswordField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

constexpr int TextMargin = 2; // between the frame and the dots, as a line edit draws them

// The same option serves painting and sizeHint, so the measured frame is the drawn one.
QStyleOptionFrame frameOption(const QWidget *field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->contentsRect();
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return option;
}

// Printable characters only: control characters (Ctrl with a letter) are no part of a password.
bool printable(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        // A pair is judged as one code point; a lone surrogate is not printable and makes the
        // whole text fail.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!QChar::isPrint(codePoint))
            return false;
    }
    return true;
}

} // namespace

// Each character may take two units of two bytes, so 10 characters need room for 40 bytes. insert
// relies on this, since it checks the number of characters and not of units.
PasswordField::PasswordField(QWidget *parent)
    : QWidget(parent), m_units(std::size_t(PasswordText::MaxLength) * 2 * sizeof(char16_t))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false); // as a password line edit: no composing window
    setAttribute(Qt::WA_KeyCompression, false);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

PasswordText PasswordField::password() const
{
    return PasswordText::fromUtf16(m_units.units(), m_count);
}

void PasswordField::clear()
{
    // Wiped while m_count still tells how much was in use.
    SecretMemory::wipe(m_units.units(), m_count * sizeof(char16_t));
    m_count = 0;
    m_characters = 0;
    update();
    emit edited();
}

void PasswordField::insert(QStringView text)
{
    bool refused = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair fills two units but counts once: after one letter and one emoji m_count is 3 and
        // m_characters 2.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // Tested before storing, so the units stay within the buffer and a pair is not cut in
        // half; what fitted before stays.
        if (m_characters >= PasswordText::MaxLength) {
            refused = true;
            break;
        }
        m_units.units()[m_count++] = text[i].unicode();
        if (pair)
            m_units.units()[m_count++] = text[++i].unicode();
        ++m_characters;
    }
    update();
    emit edited();
    if (refused)
        emit limitReached();
}

void PasswordField::removeLast()
{
    if (m_count == 0)
        return;
    const bool pair = m_count >= 2 && QChar::isLowSurrogate(m_units.units()[m_count - 1])
                      && QChar::isHighSurrogate(m_units.units()[m_count - 2]);
    const std::size_t units = pair ? 2 : 1;
    // Lowered first, so that units() + m_count points at the units just given up.
    m_count -= units;
    SecretMemory::wipe(m_units.units() + m_count, units * sizeof(char16_t));
    --m_characters;
    update();
    emit edited();
}

void PasswordField::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        const QString clipboard = QGuiApplication::clipboard()->text();
        QString pasted(clipboard.constData(), clipboard.size()); // ours to wipe; the clipboard keeps its own
        // Line breaks are dropped, so a copied line with its ending is accepted; a tab or another
        // control character refuses the whole paste.
        pasted.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        if (printable(pasted))
            insert(pasted);
        SecretMemory::wipe(pasted);
        return;
    }
    // Ctrl+Backspace usually matches here, so this has to come before the plain Backspace test,
    // which does not look at modifiers.
    if (event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteCompleteLine)) {
        clear();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        removeLast();
        return;
    }
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const QString text = event->text();
    if (!command && printable(text)) {
        insert(text);
        return;
    }
    event->ignore(); // Return, Escape and the rest belong to the box
}

void PasswordField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QStyleOptionFrame option = frameOption(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                             .adjusted(TextMargin, 0, -TextMargin, 0);
    const QChar dot(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, this));
    const int dotWidth = qMax(1, fontMetrics().horizontalAdvance(dot));
    // With 100 pixels inside and dots 8 wide, 98 / 8 gives 12 dots; further characters are counted
    // but not drawn. The 2 pixels leave room for the caret.
    const qsizetype shown = qMin(m_characters, qsizetype(qMax(0, inside.width() - 2) / dotWidth));
    painter.setPen(palette().color(isEnabled() ? QPalette::Text : QPalette::PlaceholderText));
    const QString dots(shown, dot);
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, dots);
    if (hasFocus()) {
        const int x = inside.left() + fontMetrics().horizontalAdvance(dots) + 1;
        const int height = fontMetrics().height();
        const int top = inside.top() + (inside.height() - height) / 2;
        painter.drawLine(x, top, x, top + height - 1);
    }
}

void PasswordField::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The caret is painted only with focus, so a change of focus needs a repaint.
    update();
}

void PasswordField::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

QSize PasswordField::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Room for 17 letters x, to which the style adds its frame below.
    const QSize text(metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * TextMargin,
                     qMax(metrics.height(), 14) + 2 * TextMargin);
    const QStyleOptionFrame option = frameOption(this);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
}

QSize PasswordField::minimumSizeHint() const
{
    return sizeHint();
}

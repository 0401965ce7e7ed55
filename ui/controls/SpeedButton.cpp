/*
 * Paints the button in two passes: the style draws an empty button, then the picture and caption
 * are placed over it by hand as one centred group. A running x goes from left to right, so the
 * side chosen for the picture decides only whether it is drawn before or after the caption. Key
 * events are handed on untouched.
 */
#include "ui/controls/SpeedButton.h"

#include <QIcon>
#include <QKeyEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

SpeedButton::SpeedButton(const QString &caption, QWidget *parent)
    : QToolButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void SpeedButton::setGlyph(const QPixmap &glyph, GlyphSide side, int spacing)
{
    m_glyph = glyph;
    m_side = side;
    m_spacing = spacing;
    update();
}

void SpeedButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const QString caption = text();
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(caption);
    const bool hasGlyph = !m_glyph.isNull();
    const QSize glyphSize = hasGlyph ? m_glyph.deviceIndependentSize().toSize() : QSize();
    // With a 16 wide picture, spacing 4 and a 60 wide caption the group is 80, so on a button 100
    // wide x starts at 10.
    const int groupWidth = textWidth + (hasGlyph ? glyphSize.width() + (caption.isEmpty() ? 0 : m_spacing) : 0);
    const int shift = isDown() ? 1 : 0;
    int x = (width() - groupWidth) / 2 + shift;
    const int centreY = height() / 2 + shift;

    auto drawGlyph = [&] {
        QPixmap shown = m_glyph;
        if (!isEnabled())
            shown = QIcon(m_glyph).pixmap(glyphSize, QIcon::Disabled);
        painter.drawPixmap(x, centreY - glyphSize.height() / 2, shown);
        x += glyphSize.width() + m_spacing;
    };
    if (hasGlyph && m_side == GlyphSide::Left)
        drawGlyph();
    const QRect textRect(x, 0, textWidth, height());
    // x already holds the pressed shift, so only the vertical one is added.
    painter.drawItemText(textRect.translated(0, shift), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                         caption, QPalette::ButtonText);
    x += textWidth + m_spacing;
    if (hasGlyph && m_side == GlyphSide::Right)
        drawGlyph();
}

void SpeedButton::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void SpeedButton::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
}

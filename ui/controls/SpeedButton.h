#pragma once

#include <QPixmap>
#include <QToolButton>

// A speed button as the examinee and examination windows use it: never takes the keyboard
// focus nor reacts to keys, and draws its picture and caption as one group centred on the button, the picture on
// the left or the right of the caption with the given spacing between them.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    enum class GlyphSide { Left, Right };

    explicit SpeedButton(const QString &caption, QWidget *parent = nullptr);
    void setGlyph(const QPixmap &glyph, GlyphSide side = GlyphSide::Left, int spacing = 4);
    const QPixmap &glyph() const { return m_glyph; }
    GlyphSide glyphSide() const { return m_side; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A speed button is worked by the pointer only: keys pass it by.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPixmap m_glyph;
    GlyphSide m_side = GlyphSide::Left;
    int m_spacing = 4;
};

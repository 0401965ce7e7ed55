#pragma once

#include "store/crypto/PasswordText.h"
#include "store/crypto/SecretMemory.h"

#include <QWidget>

#include <cstddef>

// A field for typing a password that shows a dot for each character and keeps the characters
// only in memory libsodium wipes (SecretMemory), never in a QString of its own as a QLineEdit
// does, so nothing typed outlives the box. It takes typed and pasted characters up to
// PasswordText::MaxLength, Backspace (the last character) and the keys that clear a line; there
// is no cursor to move and nothing to select or copy.
class PasswordField : public QWidget
{
    Q_OBJECT
public:
    explicit PasswordField(QWidget *parent = nullptr);

    // What was typed, made a password by the rule the tool follows too.
    PasswordText password() const;
    // Characters typed (Unicode code points).
    qsizetype length() const { return m_characters; }
    void clear();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A character was not taken: the field holds PasswordText::MaxLength already.
    void limitReached();
    void edited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void insert(QStringView text);
    void removeLast();

    SecretMemory m_units; // UTF-16, room for MaxLength characters outside the Basic Plane
    std::size_t m_count = 0;
    qsizetype m_characters = 0;
};

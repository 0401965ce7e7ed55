#pragma once

#include "report/views/ViewPage.h"

#include <QWidget>

// The pages of a profile or summary on screen, one under the other, drawn by the same page
// drawing as the printout, at the screen's real size (millimetres from its resolution).
class ViewPageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ViewPageWidget(QWidget *parent = nullptr);

    void setDocument(const ViewDocument &document);
    const ViewDocument &document() const { return m_document; }

    // Where the top left corner of a page lies in the widget, and how many pixels a millimetre takes.
    QPoint pageOrigin(int page) const;
    double dotsPerMillimetre() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize pageSize() const;

    ViewDocument m_document;
};

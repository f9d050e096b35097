#pragma once

#include <QLabel>

// A label that raises clicked() on a left click and keeps a tag text.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget *parent, const QRect &geometry = {});

    QString tag;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

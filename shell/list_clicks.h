#pragma once

#include <functional>

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace quelmar::shell {

// A list box that raises one Click per user selection, as the old list boxes did: a press
// that moves the selection, a click on the row already selected, and a move by the keyboard
// each call the handler once. Selections made by the program, and the row Qt makes current
// when the list gets the focus, raise nothing.
class ClickList : public QListWidget {
public:
    explicit ClickList(QWidget* parent) : QListWidget(parent)
    {
        connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row < 0 || !(pressing_ || keying_))
                return;
            if (pressing_)
                movedByPress_ = true;
            fire(row);
        });
        connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            if (!movedByPress_)
                fire(row(item));
        });
    }
    std::function<void(int)> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        pressing_ = true;
        movedByPress_ = false;
        QListWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QListWidget::mouseReleaseEvent(event);
        pressing_ = movedByPress_ = false;
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        keying_ = true;
        QListWidget::keyPressEvent(event);
        keying_ = false;
    }

private:
    void fire(int row)
    {
        if (OnClick)
            OnClick(row);
    }
    bool pressing_ = false;
    bool movedByPress_ = false;
    bool keying_ = false;
};

} // namespace quelmar::shell

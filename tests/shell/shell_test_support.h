#pragma once

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace quelmar::shell::test {

// Runs `action` on the next modal window of type W once it is the active modal window. The
// action runs inside that window's own event loop, as a user's input would.
template <typename W>
QTimer* OnModal(std::function<void(W*)> action)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
    return timer;  // a test that expects no such window deletes it
}

// The widget that holds the focus in `window`, where a typed key goes.
inline QWidget* KeyTarget(QWidget* window)
{
    QWidget* focus = window->focusWidget();
    return focus ? focus : window;
}

struct SeenBox {
    QString Text, Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    int Count = 0;
};

// Answers the next message box with `button`, remembering what it showed.
inline QTimer* AnswerBox(SeenBox& seen, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    return OnModal<QMessageBox>([&seen, button](QMessageBox* box) {
        seen.Text = box->text();
        seen.Title = box->windowTitle();
        seen.Icon = box->icon();
        ++seen.Count;
        box->button(button)->click();
    });
}

} // namespace quelmar::shell::test

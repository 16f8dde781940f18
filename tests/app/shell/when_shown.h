#pragma once
// Acting inside a window that a call under test opens and waits on.
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `action` once, at the first turn of the event loop that finds
// `widget` shown (a modal dialog's own loop or a workflow's waits).
inline void whenShown(QWidget &widget, std::function<void()> action) {
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, &widget, action = std::move(action)] {
        if (widget.isVisible()) {
            timer->stop();
            timer->deleteLater();
            action();
        }
    });
    timer->start();
}

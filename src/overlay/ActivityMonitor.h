#pragma once

#include <QObject>

#include <functional>

// Watches every event of the application and reports user activity: left and right mouse
// presses, pointer moves (with no button or the left one held) and key presses. Releases do
// not count. Events are never consumed.
class ActivityMonitor : public QObject
{
    Q_OBJECT

public:
    explicit ActivityMonitor(std::function<void()> onActivity, QObject *parent = nullptr);
    ~ActivityMonitor() override;

    static bool isActivity(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onActivity;
};

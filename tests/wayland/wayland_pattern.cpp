// Fills the output with a known picture for the end-to-end tests under Wayland: red on the
// left half, blue on the right, a green 100x100 square at (200, 150). Prints "padrão visível"
// once its first frame has been painted, and stays until killed.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Pattern : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
        painter.fillRect(QRect(200, 150, 100, 100), Qt::green);
        if (!m_told && width() > 800) {
            m_told = true;
            QTimer::singleShot(0, this, [] {
                std::printf("padrão visível\n");
                std::fflush(stdout);
            });
        }
    }

private:
    bool m_told = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Pattern pattern;
    pattern.showFullScreen();
    return application.exec();
}

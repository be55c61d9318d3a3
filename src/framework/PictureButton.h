#pragma once

#include <QToolButton>

namespace rolvek {

// A graphical button: its picture above its caption, which wraps onto a second line when the
// button is too narrow for it, as the main window's large buttons need. The picture takes the room
// the caption leaves.
class PictureButton : public QToolButton
{
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitPicture();
};

} // namespace rolvek

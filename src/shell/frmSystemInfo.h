#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmSystemInfo;
}

namespace rolvek {

// What the About box's SYSTEM button shows: the system the program runs on.
class frmSystemInfo : public QDialog
{
    Q_OBJECT
public:
    explicit frmSystemInfo(QWidget* parent = nullptr);
    ~frmSystemInfo() override;

    // Distribution, kernel, processor, Qt version, screens and printers, one line each.
    static QString systemInformationText();

private:
    std::unique_ptr<Ui::frmSystemInfo> m_ui;
};

} // namespace rolvek

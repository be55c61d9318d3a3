#pragma once

class QIcon;
class QWidget;

namespace rolvek {

// Shows a window modally, as a VB form's Show vbModal: the program's other windows take no input,
// and the call returns when the window hides or is unloaded. A window that unloads when it closes is
// this call's to delete: true when it was unloaded (gone, or going once the window system has handed
// the activation on); its caller forgets it and never deletes it. As it returns, the window it was
// opened from is in use again (WindowUse::inUseAgain).
bool ShowModal(QWidget* window);

// The window whose icon store (imgPicture_0 …) the toolbars take their pictures from; the main window
// registers itself when it loads.
void setIconStore(QWidget* window);
QWidget* iconStore();
// The picture of an icon-store element: the picture file its "picture" property names, read on
// first use, else a label's pixmap or a button's icon.
QIcon storedPicture(const QWidget* element);

// The About box, which the shell provides through the framework services: windows below it show
// it through this call. Over a modal window it is modal, and the caller is in use again after it.
void ShowAboutBox(QWidget* caller);

} // namespace rolvek

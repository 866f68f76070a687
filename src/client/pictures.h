#pragma once

#include <QIcon>
#include <QPixmap>

namespace dovrek {

// The client's own pictures, drawn in code so that they stay sharp and need no files.

// The sign-in dialog's background.
QPixmap girisArkaPlan(const QSize &size);
// The distributor's logo in the header.
QPixmap logoResmi(const QSize &size);
// The header banner shown until the server sends one.
QPixmap varsayilanBanner(const QSize &size);
// The search bar's small picture and the general menu button's picture.
QPixmap aramaResmi(int size);
QIcon menuIkonu();
QIcon temizleIkonu();
QIcon araIkonu();
// The page control's image list; an index without a picture gives a null icon.
QIcon sekmeIkonu(int index);

} // namespace dovrek

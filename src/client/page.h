#pragma once

#include "client/shell/usertype.h"
#include "data/pastedlist.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace dovrek {

class Connection;
class Dataset;
class GridView;
class TBusyIndicator;
class TSonucBilgisi;
class Tstokayarinti;

// How a list fills the product dialog from its current record: the new and the campaign lists
// fill the prices their own way; empty means as the stock list does.
using DialogFill = std::function<void(Tstokayarinti &dialog, Dataset &record)>;

// Below this width (of the screen for the basket, of the main window for the stock list) the
// lists take their narrow layout.
inline constexpr int kGenisEkran = 1153;

// The width rule of the lists that follow the screen: on a screen narrower than kGenisEkran every
// visible column fits its content, otherwise they share the grid's width by weight.
void fitToScreen(GridView &grid, int ekranGenisligi);
// The width of the screen the widget is shown on; 1920 when it is on none.
int screenWidthOf(const QWidget *widget);

// What a tab page may use of the main window, and nothing more.
struct PageContext {
    Connection &bagc;      // the UI thread's connection; background loads clone it
    TSonucBilgisi &sbilgi; // the sign-in record; only the sign-in and the customer selection write it
    const std::vector<ColumnRule> &kolonKurallari; // the user type's column rules, complete after sign-in
    QWidget *sheet = nullptr;                      // the page's tab sheet, empty until the page fills it
    TBusyIndicator *indicator = nullptr;           // the tab's loading indicator in the search bar, if it has one
    std::function<void(const QString &caption)> setCaption; // "12=Sepet" shows the count as a badge
    // The one door that opens a part of a list: its basket line when the part is in the basket,
    // else the product dialog filled by `fill`, whose confirmation adds the part to the basket.
    // The list's cursor goes to the part.
    std::function<void(int Stokno, Dataset &liste, const DialogFill &fill)> StokAc;
    // Carries out an announcement's or an advertisement's action text (content/action.h): the
    // campaign or new-products tab, or a stock search.
    std::function<void(const QString &arama)> applyAction;
    // The quick order window with these lines (each naming its part, or 0), the basket's; the
    // basket is shown again when lines went in. Empty lines: the window waits for a paste.
    std::function<void(const std::vector<PastedLine> &lines, const std::vector<int> &parts)> quickOrder = {};
};

// A tab of the main window. It builds its controls into its sheet, owns its datasets, and loads
// when it is shown; the main window calls shown() and hidden() from its one table of pages.
class TabPage : public QObject {
    Q_OBJECT

public:
    explicit TabPage(PageContext context);

    QWidget *sheet() const { return m_ctx.sheet; }

    virtual void shown() {}    // the tab became the current one
    virtual void hidden() {}   // it was current and another one became so
    virtual void signedIn() {} // the user type is known: its column rules are in the context
    // The salesperson chose another customer: the page lets go of every row of the previous one,
    // also of a load still running for it, so no row of it shows under the new customer's name.
    virtual void customerChanged() {}
    // Where the keyboard goes when the tab is chosen by its key: the page's first list.
    virtual QWidget *keyboardEntry() const;

protected:
    // Makes this tab the current one (without effect when it is).
    void activate();

    PageContext m_ctx;
};

} // namespace dovrek

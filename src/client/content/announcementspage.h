#pragma once

#include "client/page.h"
#include "client/tabload.h"
#include "data/dataset.h"

#include <QImage>

#include <memory>
#include <vector>

namespace dovrek {

class GridView;

// "Duyurular": the distributor's announcements as pictures, one per row of `cxGridduyuru`, fetched
// anew each time the tab is shown. The pictures are decoded and scaled for their cells on the
// worker; the UI thread only draws them. A double click carries out the row's action text.
class AnnouncementsPage final : public TabPage {
    Q_OBJECT

public:
    explicit AnnouncementsPage(PageContext context);
    ~AnnouncementsPage() override;

    static constexpr int kPictureWidth = 605;
    static constexpr int kRowHeight = 405;

    // Title (BASLIK), action text (ARAMA) and the row's picture number (RESIM) of each announcement.
    Dataset duyurular;

    GridView *grid() const { return m_grid; }
    bool loading() const { return m_loader.loading(&duyurular); }
    // The picture shown in a row, null when the announcement has none or it could not be read.
    QImage picture(int row) const;

    void shown() override { sTabSheetduyuruShow(); }
    void sTabSheetduyuruShow();
    void cxGridduyuruBandedDuyuruDblClick();

signals:
    // The completion step of a load has run.
    void loadFinished(bool hata);

private:
    struct Pictures {
        std::vector<QImage> images; // by RESIM
    };

    GridView *m_grid;
    std::shared_ptr<Pictures> m_pictures;
    TabLoader m_loader;
};

} // namespace dovrek

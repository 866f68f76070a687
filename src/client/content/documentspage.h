#pragma once

#include "client/page.h"
#include "client/tabload.h"
#include "data/dataset.h"

#include <QPixmap>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

namespace dovrek {

class GridView;

// The type code of a document from its path's extension, upper-cased: ".MDB" 1; ".BMP", ".PNG",
// ".JPG" 2; ".DOC", ".DOCX" 3; ".PDF" 4; ".PPT", ".PPTX" 5; ".XLS", ".XLSX" 6; anything else 0.
// It is the index of the row's icon.
int DosTurnoVer(const QString &path);
// The icons by type code, 0 to 6, drawn at `size` pixels.
std::vector<QPixmap> documentTypeIcons(int size = 32);

// "Dosyalar": the documents the distributor publishes, listed once per run at the first showing of
// the tab. "İndir" downloads one on a worker while the window stays usable: the bytes go straight
// to a temporary file beside the target on the desktop, the row's progress is repainted at most
// every kRepaintMs, and only a complete file takes its name. One download at a time.
class DocumentsPage final : public TabPage {
    Q_OBJECT

public:
    explicit DocumentsPage(PageContext context);
    ~DocumentsPage() override;

    static constexpr int kRepaintMs = 50;

    Dataset dosyatable; // SIRANO, TUR, ACIKLAMA, DOSYAYOL, ILERI

    GridView *grid() const { return m_grid; }
    bool loading() const { return m_loader.loading(&dosyatable); }
    bool _indirmeyapiliyormu = false; // a download runs

    void shown() override { tabdosyalarShow(); }
    void tabdosyalarShow();
    void cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();
    void Indir(int sirano);

signals:
    void loadFinished(bool hata);
    // A download has ended; `path` is the saved file, empty when nothing was saved.
    void downloadFinished(const QString &path);

private:
    struct Transfer {
        std::atomic<int> percent{0}; // written by the worker, shown by the UI thread
    };
    void showProgress();
    void setProgress(int sirano, int percent);

    GridView *m_grid;
    TabLoader m_loader;
    QTimer m_repaint;
    std::shared_ptr<Transfer> m_transfer;
    int m_downloading = 0; // SIRANO of the running download
};

} // namespace dovrek

#pragma once

#include "client/shell/usertype.h"
#include "client/tabload.h"

#include <QObject>

#include <memory>
#include <vector>

class QLabel;

namespace dovrek {

class GridView;
class TForm1;

// The stock tab of the main window: the grid `cxGrid1` over `stok`, the search bar's behaviour
// and the grid's menu. A search runs in the background on its own clone of the connection; while
// it runs the search box is disabled and "Ara", "Temizle" and the width rule do nothing.
class StokSekmesi final : public QObject {
    Q_OBJECT

public:
    explicit StokSekmesi(TForm1 &form);
    ~StokSekmesi() override;

    GridView *grid() const { return m_grid; }
    bool araniyor() const { return m_araniyor; }
    // Shown after an answer that reached the server's row limit.
    QLabel *sinirYazisi() const { return m_sinir; }

    void araeditEnter(); // Enter in the search box
    void SpeedButton2Click(); // "Ara"
    void SpeedButton1Click(); // "Temizle"
    void cxGrid1Resize();
    void StokGridDuzenle();
    void S2Click(); // "Sepete Ekle", and a double click on a row

    // After sign-in: the user type's columns.
    void kullaniciTipineUyarla(const std::vector<ColumnRule> &kurallar);
    // After a change of customer the list belongs to the old one; a running search empties it
    // when it ends.
    void musteriDegisti();

signals:
    // The completion step has run.
    void aramaBitti(bool hata);

private:
    void tamamlandi(bool hata);
    void listeyiBosalt(const QString &baslik);

    TForm1 &m_form;
    GridView *m_grid;
    QLabel *m_sinir;
    TabLoader m_yukleyici;
    bool m_araniyor = false;
    bool m_duzenBekliyor = false;  // a resize came while searching
    bool m_bosaltBekliyor = false; // a change of customer came while searching
    bool m_kampanyaFiyati = true;
};

} // namespace dovrek

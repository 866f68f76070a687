#include "client/account/seccari.h"

#include "rpc/servercall.h"

namespace dovrek {

Tseccari::Tseccari(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("seccari"));
    setWindowTitle(QStringLiteral("Cari Seçimi"));
}

int Tseccari::exec()
{
    bool secildi = false;
    serverCall(*bag, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
        const TableData *cariler = proxy.CariAra(bilgim->copy(), QString());
        if (!cariler || cariler->rowCount == 0)
            return;
        const int no = cariler->columnIndex(QStringLiteral("CARINO"));
        const int kod = cariler->columnIndex(QStringLiteral("CARIKOD"));
        const int adi = cariler->columnIndex(QStringLiteral("CARIADI"));
        if (no < 0)
            return;
        bilgim->setCARINO(qint32(cariler->columns[size_t(no)].intAt(0)));
        if (kod >= 0)
            bilgim->setcarikod(cariler->columns[size_t(kod)].stringAt(0));
        if (adi >= 0)
            bilgim->setCariAdi(cariler->columns[size_t(adi)].stringAt(0));
        secildi = true;
    });
    setResult(secildi ? Accepted : Rejected);
    return result();
}

} // namespace dovrek

#include "methods.h"

#include "appserver/service.h"

namespace dovrek::server {

namespace {

// DepartmanlariVer(): department names joined by "|".
std::vector<WireValue> departmanlariVer(MethodCall &call)
{
    auto q = call.db.query("SELECT adi FROM departmanlar ORDER BY sira, departmanno");
    QStringList names;
    while (q.next())
        names << q.toString(0);
    return {WireValue::string(names.join(QLatin1Char('|')))};
}

} // namespace

void addCatalogueMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("DepartmanlariVer"), departmanlariVer);
}

} // namespace dovrek::server

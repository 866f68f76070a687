#pragma once

#include "appserver/httpfront.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace dovrek::server {

class Db;
struct Caller;

// The distributor's web pages, as the reference server serves them: the site's home ("/") and
// the card-payment page ("morkelkart.html"). Each page is one entry in the table of webpages.cpp
// with a GET and, where it takes a form, a POST function. A page learns who is calling from the
// session the embedded browser carries (Authorization: Bearer), never from its address: values
// in the address are only echoed, HTML-escaped. Leading slashes are collapsed, so the client's
// "//morkelkart.html" finds its page.
PageAnswer answerWebPage(Db &db, const PageRequest &request, const std::optional<Caller> &caller);

// Text for HTML content and attribute values.
QString htmlEscaped(const QString &text);
// The fields of an application/x-www-form-urlencoded body ("+" is a blank), in order; at most 64.
std::vector<std::pair<QString, QString>> formFields(const QByteArray &body);

} // namespace dovrek::server

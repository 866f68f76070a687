/*
 * Declares one function per method area, each taking the shared registry, and addAllMethods, which
 * runs them all; MethodRegistry is only forward-declared, since these functions take it by
 * reference.
 */
#pragma once

namespace dovrek::server {

class MethodRegistry;

// Each file of this folder adds the methods of one area.
void addSignInMethods(MethodRegistry &registry);
void addContentMethods(MethodRegistry &registry);
void addCatalogueMethods(MethodRegistry &registry);
void addBasketMethods(MethodRegistry &registry);
void addQuickOrderMethods(MethodRegistry &registry);
void addOrderMethods(MethodRegistry &registry);
void addAccountMethods(MethodRegistry &registry);
void addBalanceMethods(MethodRegistry &registry);
void addStatementMethods(MethodRegistry &registry);
void addReportMethods(MethodRegistry &registry);
void addDocumentMethods(MethodRegistry &registry);
void addMailMethods(MethodRegistry &registry);

// Registers the twelve areas in a fixed order, sign-in first and mail last; a new area needs its
// declaration above and a call here.
inline void addAllMethods(MethodRegistry &registry)
{
    addSignInMethods(registry);
    addContentMethods(registry);
    addCatalogueMethods(registry);
    addBasketMethods(registry);
    addQuickOrderMethods(registry);
    addOrderMethods(registry);
    addAccountMethods(registry);
    addBalanceMethods(registry);
    addStatementMethods(registry);
    addReportMethods(registry);
    addDocumentMethods(registry);
    addMailMethods(registry);
}

} // namespace dovrek::server

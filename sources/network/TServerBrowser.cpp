/*
 * Keeps the browser in a function-local static, so callers share its state.
 */
#include "network/TServerBrowser.h"

TServerBrowser& GetServerBrowser()
{
    static TServerBrowser browser;
    return browser;
}

#pragma once
// TServerBrowser: the program's one master-server object. Its game-server
// side (TServerBrowserGame) is the filter an Internet game is hosted with.

#include "network/TServerBrowserGame.h"

class TServerBrowser : public TServerBrowserGame
{
};

// The function-static browser, made on first use (main thread).
TServerBrowser& GetServerBrowser();

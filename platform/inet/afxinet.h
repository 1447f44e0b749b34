// afxinet.h: the internet stand-in in one include: sessions, connections, replies, URL
// splitting and the constants.
#pragma once

#include "platform/inet/wininet.h"
#include "platform/inet/AfxParseURL.h"
#include "platform/inet/CInternetException.h"
#include "platform/inet/CInternetSession.h"
#include "platform/inet/CHttpConnection.h"
#include "platform/inet/CInternetFile.h"
#include "platform/inet/CHttpFile.h"

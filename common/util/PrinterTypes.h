#pragma once
// Texts of fiscal storage document types and error codes.

#include <QString>

// Document type as the document search reports it (translated).
QString FNFindDocumentTypeToStr(int type);
// Document type as the fiscal storage status reports it (translated).
QString FNStatusDocumentTypeToStr(int type);
// The fiscal storage's error text (not translated).
QString GetFNErrorDescription(int code);

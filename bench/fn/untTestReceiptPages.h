#pragma once
// The test receipt pages: registration in the program's page groups.

void RegisterTestReceiptPages();

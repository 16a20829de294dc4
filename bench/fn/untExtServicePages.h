#pragma once
// The registration number page and the extended service pages.

void RegisterExtServicePages();

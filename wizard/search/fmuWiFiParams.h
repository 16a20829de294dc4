/*
 * Declares the WiFi settings page: SSID and password edits on top of the shared network fields,
 * plus a focus filter for the password.
 */
#pragma once
// The wizard page "Настройки подключения WiFi".

#include "untNetParamsPage.h"

class TfmWiFiParams : public TNetParamsPage {
public:
    explicit TfmWiFiParams(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edtWiFiSSID = nullptr;
    QLineEdit *edtWiFiPass = nullptr;
};

#pragma once

class QCoreApplication;
class Service;

// `kestrun --service`: the service of the window without the window. It starts as
// 啟動服務 does (a failed start is tried again every minute), runs the cycle and the upload
// by the clock, and ends with status 0 on SIGTERM or SIGINT. Status 1 when the program has to
// end because the service cannot work at all (ERP_Item cannot be created).
int runServiceMode(QCoreApplication& app, Service& service);

#pragma once

class Service;
class fmKestrun;

// Connects the window's buttons, clock label, run-time fields, lamps and header labels to
// the service, binds the operator's tools of the first page, and puts the missing-item page
// on its tab. Call before Form_Load: the
// window's preparation already asks for the stopped mode and the item list.
void bindService(fmKestrun& window, Service& service);

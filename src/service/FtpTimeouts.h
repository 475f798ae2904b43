#pragma once

// How long an upload waits before it gives up: for the connection and login, and for any
// moment of the transfer in which nothing moves (no data, no server reply). Tests shorten
// them; the program keeps the values below.
struct FtpTimeouts {
    int connectSeconds = 30;
    int stallSeconds = 60;
};

FtpTimeouts& ftpTimeouts();

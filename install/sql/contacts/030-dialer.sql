-- The modem setup: one row, the port number ("0" none, "1" to "4" COM1 to COM4), the user's own
-- area code and whether every call is dialled with the area code (1 yes, 0 no).

CREATE TABLE Dialer (
    COMPort TEXT,
    LocalArea TEXT,
    UseAreaCode SMALLINT DEFAULT 0
);

INSERT INTO Dialer (COMPort, LocalArea, UseAreaCode) VALUES ('1', '', 0);

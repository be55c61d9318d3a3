-- The modem setup: one row, the port number ("0" none, "1" to "4" COM1 to COM4), the user's own
-- area code and whether every call is dialled with the area code (1 yes, 0 no).

CREATE TABLE Dialer (
    COMPort VARCHAR(1),
    LocalArea VARCHAR(3),
    UseAreaCode SMALLINT DEFAULT 0
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

INSERT INTO Dialer (COMPort, LocalArea, UseAreaCode) VALUES ('1', '', 0);

-- The envelope sizes on a MariaDB or MySQL server: the same table, index and stock rows as
-- RolvekDB.mdb.

CREATE TABLE Envelopes (
    ID INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    Name VARCHAR(50) NOT NULL,
    Height DOUBLE,
    Width DOUBLE,
    RAddrRow DOUBLE,
    RAddrCol DOUBLE,
    AddrRow DOUBLE,
    AddrCol DOUBLE,
    BarCodeRow DOUBLE,
    BarCodeCol DOUBLE,
    FIMCodeRow DOUBLE,
    FIMCodeCol DOUBLE
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

CREATE UNIQUE INDEX EnvelopesName ON Envelopes (Name);

INSERT INTO Envelopes (Name, Height, Width, RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, BarCodeCol, FIMCodeRow, FIMCodeCol) VALUES
 ('#10', 4.125, 9.5, 21.875, 15, 39.5, 60.5, 57.125, 72, 19.875, 83),
 ('#6 3/4', 3.625, 6.5, 24.375, 45, 39.5, 75.5, 54.625, 72, 22.375, 83),
 ('6 x 9', 6, 9, 12.5, 20, 39.5, 63, 66.5, 72, 10.5, 83),
 ('A2', 4.375, 5.75, 20.625, 53, 39.5, 79.5, 58.375, 72, 18.625, 83),
 ('Full Sheet', 8.5, 11, 0, 0, 39.5, 53, 79, 72, 0, 0);

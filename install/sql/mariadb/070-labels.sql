-- Label stocks on a MariaDB or MySQL server: the same table and rows as RolvekDB.mdb.

CREATE TABLE Labels (
    Name VARCHAR(64) NOT NULL,
    UseTemplate SMALLINT NOT NULL DEFAULT 0,
    TemplateName VARCHAR(255),
    RAddrRow FLOAT,
    RAddrCol FLOAT,
    AddrRow FLOAT,
    AddrCol FLOAT,
    BarCodeRow FLOAT,
    BarCodeCol FLOAT
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

INSERT INTO Labels (Name, UseTemplate, TemplateName, RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, BarCodeCol)
VALUES ('Address Labels 4 x 2 in, 10 per Sheet', 0, NULL, 6, 3, 14, 10, 23, 10);

INSERT INTO Labels (Name, UseTemplate, TemplateName, RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, BarCodeCol)
VALUES ('Label Printer 4 x 2 in', -1, 'Address-4x2.lbt', NULL, NULL, NULL, NULL, NULL, NULL);

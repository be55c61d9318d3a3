-- Label stocks: a sheet of ten labels drawn by the program, and a label printer's template stock.
-- Positions are tenths of an inch from the corner of a label's place on the sheet; UseTemplate is -1 for
-- a stock printed through its template in the templates folder, 0 for a sheet stock.

CREATE TABLE Labels (
    Name TEXT NOT NULL,
    UseTemplate SMALLINT NOT NULL DEFAULT 0,
    TemplateName TEXT,
    RAddrRow REAL,
    RAddrCol REAL,
    AddrRow REAL,
    AddrCol REAL,
    BarCodeRow REAL,
    BarCodeCol REAL
);

INSERT INTO Labels (Name, UseTemplate, TemplateName, RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, BarCodeCol)
VALUES ('Address Labels 4 x 2 in, 10 per Sheet', 0, NULL, 6, 3, 14, 10, 23, 10);

INSERT INTO Labels (Name, UseTemplate, TemplateName, RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, BarCodeCol)
VALUES ('Label Printer 4 x 2 in', -1, 'Address-4x2.lbt', NULL, NULL, NULL, NULL, NULL, NULL);

-- Postal rates by effective date and weight tier, and the stamp inventory by value: the same
-- tables, defaults and rows as RolvekDB.mdb.

CREATE TABLE Rates (
    EffectiveDate DATE NOT NULL,
    MaxOunces DOUBLE DEFAULT 3.5,
    Rate1 DECIMAL(19, 4) NOT NULL DEFAULT 0,
    Rate2 DECIMAL(19, 4) NOT NULL DEFAULT 0,
    Rate3 DECIMAL(19, 4) NOT NULL DEFAULT 0,
    MinNonstandard FLOAT DEFAULT 1.3,
    MaxNonstandard FLOAT DEFAULT 2.5
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2023-01-22', 3.5, 0.63, 0.24, 0.40, 1.3, 2.5);
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2023-07-09', 3.5, 0.66, 0.24, 0.44, 1.3, 2.5);
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2024-01-21', 3.5, 0.68, 0.24, 0.44, 1.3, 2.5);
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2024-07-14', 3.5, 0.73, 0.28, 0.46, 1.3, 2.5);
INSERT INTO Rates (EffectiveDate, MaxOunces, Rate1, Rate2, Rate3, MinNonstandard, MaxNonstandard)
VALUES ('2025-07-13', 3.5, 0.78, 0.29, 0.49, 1.3, 2.5);

CREATE TABLE Stamps (
    Postage DECIMAL(10, 4) NOT NULL PRIMARY KEY,
    Quantity INT NOT NULL DEFAULT 0
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

INSERT INTO Stamps (Postage, Quantity) VALUES (0.01, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.02, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.03, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.05, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.10, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.29, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.49, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (0.78, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (1.00, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (2.00, 0);
INSERT INTO Stamps (Postage, Quantity) VALUES (5.00, 0);

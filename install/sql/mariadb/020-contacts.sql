-- The address book on a MariaDB or MySQL server: the same tables and columns as RolvekDB.mdb.
-- Dates are kept as "MM/DD/YYYY" text; Yes/No columns hold -1 and 0.

CREATE TABLE Contacts (
    ID INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    Salutation VARCHAR(20),
    DateOfLastUpdate VARCHAR(10),
    IsInactive SMALLINT NOT NULL DEFAULT 0,
    -- The name key compares names exactly, as the local file does, so that "Muller" and "Müller"
    -- are two people; the lists sort them by utf8mb4_unicode_ci all the same. (MySQL 8 calls the
    -- exact collation without trailing-blank padding utf8mb4_0900_bin.) A database made before
    -- takes the exact key with
    --   ALTER TABLE Contacts MODIFY LastName VARCHAR(50) COLLATE utf8mb4_nopad_bin,
    --     MODIFY FirstName VARCHAR(50) COLLATE utf8mb4_nopad_bin;
    LastName VARCHAR(50) COLLATE utf8mb4_nopad_bin,
    MiddleName VARCHAR(30),
    FirstName VARCHAR(50) COLLATE utf8mb4_nopad_bin,
    HomeCountryCode VARCHAR(5) DEFAULT '',
    HomeAreaCode VARCHAR(5),
    HomePhone VARCHAR(20),
    PagerCountryCode VARCHAR(5) DEFAULT '',
    PagerAreaCode VARCHAR(5),
    PagerPhone VARCHAR(20),
    CarPhoneCountryCode VARCHAR(5) DEFAULT '',
    CarPhoneAreaCode VARCHAR(5),
    CarPhone VARCHAR(20),
    VoiceMailCountryCode VARCHAR(5) DEFAULT '',
    VoiceMailAreaCode VARCHAR(5),
    VoiceMail VARCHAR(20),
    WorkCountryCode VARCHAR(5) DEFAULT '',
    WorkAreaCode VARCHAR(5),
    WorkPhone VARCHAR(20),
    WorkExtension VARCHAR(10),
    Street VARCHAR(80),
    City VARCHAR(50),
    State VARCHAR(2),
    Zip VARCHAR(10),
    EMailAddress VARCHAR(80),
    Spouse VARCHAR(50),
    Family VARCHAR(50),
    BirthDate VARCHAR(10),
    Codes INTEGER,
    CompanyName VARCHAR(80),
    CompanyAddr1 VARCHAR(80),
    CompanyAddr2 VARCHAR(80),
    CompanyCity VARCHAR(50),
    CompanyState VARCHAR(2),
    CompanyZip VARCHAR(10),
    Title VARCHAR(50),
    FAXCountryCode VARCHAR(5) DEFAULT '',
    FAXAreaCode VARCHAR(5),
    FAXNumber VARCHAR(20),
    FAXExtension VARCHAR(10),
    EMailWork VARCHAR(80)
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

-- No two contacts share a name; the editor tells the user so when a save would make two.
CREATE UNIQUE INDEX ContactName ON Contacts (LastName, FirstName);

CREATE TABLE Codes (
    Code INTEGER NOT NULL PRIMARY KEY,
    Description VARCHAR(50)
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

-- The Christmas list takes the contacts of codes 1 and 9.
INSERT INTO Codes (Code, Description) VALUES (1, 'Family');
INSERT INTO Codes (Code, Description) VALUES (2, 'Friend');
INSERT INTO Codes (Code, Description) VALUES (3, 'Business');
INSERT INTO Codes (Code, Description) VALUES (4, 'Customer');
INSERT INTO Codes (Code, Description) VALUES (5, 'Supplier');
INSERT INTO Codes (Code, Description) VALUES (6, 'Doctor');
INSERT INTO Codes (Code, Description) VALUES (7, 'Service');
INSERT INTO Codes (Code, Description) VALUES (8, 'School');
INSERT INTO Codes (Code, Description) VALUES (9, 'Christmas Card');

-- The addressing window's tables on a server: as in the local file.

CREATE TABLE ReturnAddresses (
    ID INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    Description VARCHAR(30) NOT NULL,
    Line1 VARCHAR(255),
    Line2 VARCHAR(255),
    Line3 VARCHAR(255),
    Line4 VARCHAR(255),
    UNIQUE KEY ReturnAddressesDescription (Description)
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

CREATE TABLE Messages (
    MsgID INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    Message VARCHAR(255) NOT NULL
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

INSERT INTO Messages (Message) VALUES ('FIRST CLASS MAIL');
INSERT INTO Messages (Message) VALUES ('PERSONAL AND CONFIDENTIAL');
INSERT INTO Messages (Message) VALUES ('PLEASE FORWARD');
INSERT INTO Messages (Message) VALUES ('PHOTOS - DO NOT BEND');
INSERT INTO Messages (Message) VALUES ('RETURN SERVICE REQUESTED');

CREATE TABLE Preferences (
    ID INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    RAddrName VARCHAR(255),
    EnvelopeName VARCHAR(255),
    Label_Name VARCHAR(255),
    RAddrFontName VARCHAR(255),
    RAddrFontSize FLOAT,
    RAddrFontBold SMALLINT,
    RAddrFontItalic SMALLINT,
    AddrFontName VARCHAR(255),
    AddrFontSize FLOAT,
    AddrFontBold SMALLINT,
    AddrFontItalic SMALLINT
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

-- The contacts database on a MariaDB or MySQL server: the same tables and columns as RolvekDB.mdb.
-- Yes/No columns hold -1 and 0, as in the local file. @PROGRAM@ and @VERSION@ are filled in by the
-- build, which writes these scripts as one ready to load: install-image/RolvekDB-mariadb.sql.

CREATE TABLE INIFile (
    ProgramName VARCHAR(64),
    Version VARCHAR(32),
    UpdateAppDir VARCHAR(255),
    FYStartMonth SMALLINT
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

INSERT INTO INIFile (ProgramName, Version, UpdateAppDir, FYStartMonth)
VALUES ('@PROGRAM@', '@VERSION@', '', 1);

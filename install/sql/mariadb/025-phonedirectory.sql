-- The phone directory on a MariaDB or MySQL server: the same table as in RolvekDB.mdb.
-- contact's numbers change. The rebuild makes its indexes when they are missing.

CREATE TABLE PhoneDirectory (
    LastName VARCHAR(50),
    FirstName VARCHAR(50),
    FullName VARCHAR(110),
    PhoneNumber VARCHAR(40),
    Type VARCHAR(30),
    TypeID INTEGER
) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

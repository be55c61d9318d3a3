-- The flat list of every phone number the address book knows, rebuilt from Contacts after a
-- contact's numbers change. The rebuild makes its indexes when they are missing.

CREATE TABLE PhoneDirectory (
    LastName VARCHAR(50),
    FirstName VARCHAR(50),
    FullName VARCHAR(110),
    PhoneNumber VARCHAR(40),
    Type VARCHAR(30),
    TypeID INTEGER
);

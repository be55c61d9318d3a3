-- The stamp inventory's fields: the value is typed when a stamp is added, the count whenever one is
-- added or changed.

INSERT INTO FormFieldsDisabled (ID, FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence,
                                Description, HelpContextID, ToolTipText)
VALUES (3000, 'frmStamps', 'txtStampValue', 0, 2, 6, 1, 'Stamp Value', 1701,
        'The value of the stamp in dollars (e.g., .44)');
INSERT INTO FormFieldsDisabled (ID, FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence,
                                Description, HelpContextID, ToolTipText)
VALUES (3001, 'frmStamps', 'txtStampCount', 0, 0, 5, 2, 'Stamp Count', 1702,
        'The number of stamps of this value on hand');
-- The two frames stay open in every mode: the list is always there to pick a stamp from.
INSERT INTO FormFieldsDisabled (ID, FormName, FieldName, TabNumber, DisableOn, FieldSequence, Description)
VALUES (3002, 'frmStamps', 'fraInventory', -1, 8, 3, 'Current Stamp Inventory');
INSERT INTO FormFieldsDisabled (ID, FormName, FieldName, TabNumber, DisableOn, FieldSequence, Description)
VALUES (3003, 'frmStamps', 'fraStampsNew', -1, 8, 4, 'New Stamp Information');

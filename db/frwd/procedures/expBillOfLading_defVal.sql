select 'B' as bll_type, 'ZARELMSK BLACKSEA PORT' as loadPort_descr, 'ZARELMSK BLACKSEA PORT' as bllPlaceOfIssue, '3/THREE' as numberOfOriginal;
-- The values a new bill of lading starts with.
-- @resultset
-- @column bll_type nvarchar(3)
-- @column loadPort_descr nvarchar(255)
-- @column bllPlaceOfIssue nvarchar(255)
-- @column numberOfOriginal nvarchar(60)

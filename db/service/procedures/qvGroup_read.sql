-- One user group.
-- @param @gid int
-- @resultset
-- @column gid int identity
-- @column engDescr nvarchar(255)
-- @column rusDescr nvarchar(255)
-- @column prnLabel nvarchar(255)
select gid, engDescr, rusDescr, prnLabel from qvGroups where gid = @gid;

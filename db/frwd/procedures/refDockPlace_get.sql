select dockPlace_id, dockPlace_type, country_a2code, country_rname, country_ename, dockPlace_rname, dockPlace_ename, dockPlace_nativeCode
from vrefDockPlace
where dockPlace_id = @dockPlace_id;
-- One record of the book with the names it shows.
-- @param @dockPlace_id int
-- @resultset
-- @column dockPlace_id int
-- @column dockPlace_type nvarchar(10)
-- @column country_a2code char(2)
-- @column country_rname nvarchar(100)
-- @column country_ename nvarchar(100)
-- @column dockPlace_rname nvarchar(60)
-- @column dockPlace_ename nvarchar(60)
-- @column dockPlace_nativeCode nvarchar(20)
